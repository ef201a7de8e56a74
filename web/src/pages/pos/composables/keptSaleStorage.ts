import { POS_KEPT_SALE_KEY } from '@shell/storageKeys'
import { readKeptSale } from '../posKeptSale'
import type { KeptRead, KeptSale } from '../posKeptSale'

/** False when the device refused the write (storage full or unavailable). */
export function storeKeptSale(sale: KeptSale): boolean {
  try {
    localStorage.setItem(POS_KEPT_SALE_KEY, JSON.stringify(sale))
    return true
  } catch (error) {
    console.warn('Could not keep the sale in progress:', error)
    return false
  }
}

export function loadKeptSale(owner: { tenantId: number | null; userId: number | null }): KeptRead {
  try {
    return readKeptSale(localStorage.getItem(POS_KEPT_SALE_KEY), owner)
  } catch {
    return { status: 'none' }
  }
}

export function forgetKeptSale(): void {
  try {
    localStorage.removeItem(POS_KEPT_SALE_KEY)
  } catch {
    // Nothing stored, or storage unavailable: nothing to forget.
  }
}
