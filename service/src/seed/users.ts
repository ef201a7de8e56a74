import type { Db } from '../store/db.js';
import { hashPassword } from '../auth/passwords.js';
import { openSession } from '../auth/sessions.js';
import type { UserProfile } from '../auth/users.js';

/** Development fixture password shared by every demo user. */
export const DEMO_PASSWORD = 'Merova@123';

interface DemoUser extends Partial<UserProfile> {
  email: string;
  name: string;
  role: UserProfile['role'];
  tenants: number[];
}

export const DEMO_USERS: DemoUser[] = [
  { email: 'owner@merova.test', name: 'Rajesh Patil', role: 'owner', tenants: [1] },
  { email: 'cashier@merova.test', name: 'Sunil Counter', role: 'cashier', tenants: [1] },
  { email: 'accountant@merova.test', name: 'Anjali Kulkarni', role: 'accountant', tenants: [1], back_date_limit: 30, future_date_limit: 0 },
  { email: 'shift@merova.test', name: 'Imran Shaikh', role: 'sales', tenants: [1], login_from: '09:00:00', login_to: '21:00:00' },
  { email: 'multi@merova.test', name: 'Meera Shah', role: 'owner', tenants: [1, 2] },
  { email: 'otp@merova.test', name: 'Vikram Iyer', role: 'accountant', tenants: [1], two_factor_enabled: true },
  { email: 'busy@merova.test', name: 'Farhan Khan', role: 'cashier', tenants: [1], max_sessions: 1 },
];

export function seedUsers(db: Db): void {
  const hash = hashPassword(DEMO_PASSWORD);
  const addUser = db.prepare('INSERT INTO users (id, email, password_hash, profile) VALUES (?, ?, ?, ?)');
  const addMember = db.prepare('INSERT INTO memberships (user_id, tenant_id) VALUES (?, ?)');
  DEMO_USERS.forEach((u, i) => {
    const profile: UserProfile = {
      name: u.name, phone: `98220${String(10000 + i)}`, role: u.role,
      back_date_limit: u.back_date_limit ?? null, future_date_limit: u.future_date_limit ?? null,
      login_from: u.login_from ?? null, login_to: u.login_to ?? null,
      two_factor_enabled: u.two_factor_enabled ?? false, max_sessions: u.max_sessions ?? null,
    };
    addUser.run(i + 1, u.email, hash, JSON.stringify(profile));
    for (const t of u.tenants) addMember.run(i + 1, t);
  });
  // The session-limited user is already signed in on another counter, so a new sign-in meets the limit.
  const busy = DEMO_USERS.findIndex((u) => u.max_sessions === 1) + 1;
  openSession(db, busy, 1, 'Counter 2 PC');
}
