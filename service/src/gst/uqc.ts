/** The return's unit quantity codes for the units the shop uses; anything else is OTH. */
const UQC: Record<string, string> = {
  PCS: 'PCS-PIECES', NOS: 'NOS-NUMBERS', KG: 'KGS-KILOGRAMS', KGS: 'KGS-KILOGRAMS', LTR: 'LTR-LITRES', BOX: 'BOX-BOX', DOZ: 'DOZ-DOZENS',
  PKT: 'PAC-PACKS', PAC: 'PAC-PACKS', GM: 'GMS-GRAMMES', GMS: 'GMS-GRAMMES', BAG: 'BAG-BAGS', MTR: 'MTR-METERS', SET: 'SET-SETS',
};

export const uqcOf = (unit: string): string => UQC[unit.trim().toUpperCase()] ?? 'OTH-OTHERS';
