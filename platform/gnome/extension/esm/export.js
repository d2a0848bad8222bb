
// Appended for the ES-module variant.
export {createKvipShell};
