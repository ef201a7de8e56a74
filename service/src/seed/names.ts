/** Word lists for the demo shop. */
export const STATES: Array<[string, string]> = [
  ['27', 'Maharashtra'], ['24', 'Gujarat'], ['29', 'Karnataka'], ['33', 'Tamil Nadu'], ['07', 'Delhi'],
  ['09', 'Uttar Pradesh'], ['19', 'West Bengal'], ['36', 'Telangana'], ['08', 'Rajasthan'], ['23', 'Madhya Pradesh'],
];
export const HOME_STATE: [string, string] = ['27', 'Maharashtra'];

export const FIRST_NAMES = ['Aarav', 'Vihaan', 'Aditya', 'Ananya', 'Diya', 'Ishaan', 'Kavya', 'Rohan', 'Sneha', 'Priya', 'Rahul', 'Meera', 'Arjun', 'Pooja', 'Sanjay', 'Neha', 'Vikram', 'Lakshmi', 'Suresh', 'Anita', 'Manoj', 'Farhan', 'Gurpreet', 'Joseph'];
export const LAST_NAMES = ['Sharma', 'Patil', 'Deshmukh', 'Kulkarni', 'Iyer', 'Reddy', 'Nair', 'Gupta', 'Shah', 'Mehta', 'Joshi', 'Khan', 'Singh', 'Das', 'Pawar', 'Jadhav', 'Menon', 'Bhat', 'Chavan', 'DSouza'];
export const SHOP_WORDS = ['Traders', 'Stores', 'Enterprises', 'Distributors', 'Agencies', 'Mart', 'Wholesale', 'Suppliers'];
export const SHOP_PREFIX = ['Shree', 'Sai', 'Om', 'Laxmi', 'Balaji', 'Krishna', 'Ganga', 'Jai Bharat', 'New India', 'Royal', 'Star', 'Sagar'];

/** Category, HSN code, GST rate, base unit, whether prices include tax, product words. */
export const CATEGORIES: Array<{ name: string; hsn: string; rate: number; unit: string; inclusive: boolean; words: string[] }> = [
  { name: 'Groceries', hsn: '1006', rate: 5, unit: 'KG', inclusive: true, words: ['Basmati Rice', 'Sona Masoori Rice', 'Toor Dal', 'Moong Dal', 'Chana Dal', 'Wheat Atta', 'Besan', 'Sugar', 'Poha', 'Rava'] },
  { name: 'Edible Oils', hsn: '1512', rate: 5, unit: 'LTR', inclusive: true, words: ['Sunflower Oil', 'Groundnut Oil', 'Mustard Oil', 'Coconut Oil', 'Rice Bran Oil'] },
  { name: 'Spices', hsn: '0910', rate: 5, unit: 'PCS', inclusive: true, words: ['Turmeric Powder', 'Chilli Powder', 'Garam Masala', 'Coriander Powder', 'Jeera', 'Hing', 'Kitchen King Masala'] },
  { name: 'Dairy', hsn: '0405', rate: 12, unit: 'PCS', inclusive: true, words: ['Ghee', 'Butter', 'Paneer', 'Cheese Slices', 'Milk Powder'] },
  { name: 'Beverages', hsn: '2202', rate: 28, unit: 'PCS', inclusive: true, words: ['Cola', 'Lemon Soda', 'Energy Drink', 'Mango Drink', 'Soda Water'] },
  { name: 'Tea & Coffee', hsn: '0902', rate: 5, unit: 'PCS', inclusive: true, words: ['Assam Tea', 'Masala Chai', 'Green Tea', 'Filter Coffee', 'Instant Coffee'] },
  { name: 'Snacks', hsn: '1905', rate: 18, unit: 'PCS', inclusive: true, words: ['Bhujia', 'Chakli', 'Potato Chips', 'Cream Biscuits', 'Khakhra', 'Namkeen Mix', 'Rusk'] },
  { name: 'Personal Care', hsn: '3401', rate: 18, unit: 'PCS', inclusive: false, words: ['Bath Soap', 'Shampoo', 'Toothpaste', 'Hair Oil', 'Face Wash', 'Talc'] },
  { name: 'Household', hsn: '3402', rate: 18, unit: 'PCS', inclusive: false, words: ['Detergent Powder', 'Dishwash Bar', 'Floor Cleaner', 'Toilet Cleaner', 'Agarbatti', 'Matchbox'] },
  { name: 'Stationery', hsn: '4820', rate: 12, unit: 'PCS', inclusive: false, words: ['Notebook', 'Ball Pen', 'Pencil Box', 'Geometry Set', 'A4 Paper Ream'] },
  { name: 'Fresh Produce', hsn: '0701', rate: 0, unit: 'KG', inclusive: false, words: ['Onion', 'Potato', 'Tomato', 'Green Chilli', 'Ginger'] },
  { name: 'Electricals', hsn: '8539', rate: 28, unit: 'PCS', inclusive: false, words: ['LED Bulb', 'Extension Board', 'AA Battery', 'Torch'] },
];
export const SIZES = ['100 g', '200 g', '500 g', '1 kg', '250 ml', '500 ml', '1 L', 'Small', 'Medium', 'Large', 'Family Pack', 'Value Pack'];
export const BRANDS = ['Annapurna Foods', 'Sahyadri Agro', 'Kaveri Mills', 'Deccan Consumer', 'Himgiri Naturals', 'Malabar Spice Co', 'Narmada Dairy', 'Vindhya Home Care', 'Konkan Beverages', 'Shivneri Snacks', 'Sahara Stationers', 'Tapi Electricals'];
