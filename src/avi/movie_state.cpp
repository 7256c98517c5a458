#include "avi/movie_state.h"

movie_state_record movie_state;
