import { describe, it, before, after, afterEach } from 'node:test';
import assert from 'node:assert/strict';
import type { RunningService } from '../src/app.js';
import { Client, control, httpsGet, startTestService } from './helpers.js';

describe('fault injection', () => {
  let service: RunningService;
  let api: Client;

  before(async () => {
    service = await startTestService();
    api = new Client(service.apiUrl);
    await api.login('owner@merova.test');
  });
  afterEach(async () => {
    await control(service, 'DELETE', 'faults');
    await control(service, 'POST', 'up');
  });
  after(() => service.close());

  it('answers the next N matching requests with the chosen status, then recovers', async () => {
    for (const status of [502, 503, 504, 409, 422]) {
      assert.equal((await control(service, 'POST', 'faults', { status, count: 2, path: 'master/items' })).status, 201);
      assert.equal((await api.get('master/parties?per_page=1')).status, 200, 'other paths are untouched');
      const hits = [await api.get('master/items?per_page=1'), await api.get('master/items/1')];
      assert.deepEqual(hits.map((h) => h.status), [status, status]);
      assert.equal(typeof hits[0].body.message, 'string');
      if (status === 422) assert.ok(hits[0].body.errors);
      assert.equal((await api.get('master/items?per_page=1')).status, 200, `after two ${status}`);
    }
  });

  it('refuses statuses and counts it cannot inject', async () => {
    assert.equal((await control(service, 'POST', 'faults', { status: 418 })).status, 422);
    assert.equal((await control(service, 'POST', 'faults', { status: 503, count: 0 })).status, 422);
  });

  it('drops the connection or hangs past the client time-out', async () => {
    await control(service, 'POST', 'faults', { mode: 'drop', path: 'health' });
    await assert.rejects(fetch(`${service.apiUrl}/health`));
    assert.equal((await api.get('health')).status, 200);

    await control(service, 'POST', 'faults', { mode: 'hang', path: 'health', hang_ms: 60_000 });
    await assert.rejects(fetch(`${service.apiUrl}/health`, { signal: AbortSignal.timeout(300) }), { name: 'TimeoutError' });
    assert.equal((await api.get('health')).status, 200);
  });

  it('books a request and then loses its answer', async () => {
    const before = (await api.get('master/parties?per_page=1')).body.data.total as number;
    await control(service, 'POST', 'faults', { mode: 'lose', path: 'master/parties', method: 'POST' });
    await assert.rejects(api.call('POST', 'master/parties', { body: { name: 'Lost Answer Traders', party_type: 'customer' } }));
    const listed = (await api.get('master/parties?per_page=1')).body.data.total as number;
    assert.equal(listed, before + 1, 'the party was stored although its answer never came');
    assert.equal((await api.call('POST', 'master/parties', { body: { name: 'Answered Traders', party_type: 'customer' } })).status, 201);
  });

  it('takes the whole API down, health included, and brings it back', async () => {
    await control(service, 'POST', 'down', { mode: 'status', status: 503 });
    assert.equal((await api.get('health')).status, 503);
    assert.equal((await api.get('master/items')).status, 503);
    await control(service, 'POST', 'down', {});
    await assert.rejects(fetch(`${service.apiUrl}/health`));
    await control(service, 'POST', 'up');
    assert.equal((await api.get('health')).status, 200);
  });

  it('edits and deletes records for the sync tests: soft and hard deletions reach the feed', async () => {
    const feedIds = async () => ((await api.get('sync/deletions?per_page=500')).body.data as Array<{ resource: string; resource_id: number }>)
      .filter((e) => e.resource === 'master/parties').map((e) => e.resource_id);
    const before = (await api.get('master/parties/5')).body.data;
    const edited = await control(service, 'POST', 'records/update', { resource: 'master/parties', id: 5, fields: { name: 'Renamed' } });
    assert.equal(edited.status, 200);
    const after = (await api.get('master/parties/5')).body.data;
    assert.equal(after.name, 'Renamed');
    assert.ok(after.updated_at > before.updated_at);

    assert.equal((await control(service, 'POST', 'records/delete', { resource: 'master/parties', id: 6 })).status, 200);
    assert.equal((await control(service, 'POST', 'records/delete', { resource: 'master/parties', id: 7, hard: true })).status, 200);
    assert.deepEqual(await feedIds(), [6, 7]);
    const withDeleted = (await api.get('master/parties?show_deleted=1&updated_since=1970-01-01&per_page=1000')).body.data.data as Array<{ id: number; deleted_at: string | null }>;
    assert.ok(withDeleted.find((r) => r.id === 6)?.deleted_at, 'a soft-deleted row stays for show_deleted pulls');
    assert.equal(withDeleted.find((r) => r.id === 7), undefined, 'a hard-deleted row is gone');
    assert.equal((await control(service, 'POST', 'records/delete', { resource: 'master/parties', id: 7, hard: true })).status, 422);
  });

  it('changes what the update feed serves', async () => {
    await control(service, 'POST', 'update-feed', { version: '2.0.0', critical: true });
    const manifest = JSON.parse((await httpsGet(service.feedUrl)).body.toString());
    assert.deepEqual([manifest.version, manifest.critical], ['2.0.0', true]);
    const url = manifest.platforms['linux-x86_64'].url;
    const genuine = (await httpsGet(url)).body;
    await control(service, 'POST', 'update-feed', { tamper: true, status: 204 });
    assert.equal((await httpsGet(service.feedUrl)).status, 204);
    assert.notDeepEqual((await httpsGet(url)).body, genuine);
    await control(service, 'POST', 'update-feed', { tamper: false, status: 200, critical: false });
  });
});
