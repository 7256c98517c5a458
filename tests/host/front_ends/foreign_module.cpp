// A shared module that is not one of the player's: it reports no module interface.
extern "C" __attribute__((visibility("default"))) int foreign_entry() { return 1; }
