// A shared module that is not one of the player's: it has no interface tag.
extern "C" __attribute__((visibility("default"))) int foreign_entry()
{
    return 1;
}
