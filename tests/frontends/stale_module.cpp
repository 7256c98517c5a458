// A shared module as another build of the player leaves it: the entry points are there,
// the interface tag is not this build's.
extern "C" __attribute__((visibility("default"))) const char* trelumo_front_end_interface()
{
    return "trelumo-0.0.0-0000000000000000";
}
