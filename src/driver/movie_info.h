// The one-line report of -info.
#pragma once

void print_movie_info();
