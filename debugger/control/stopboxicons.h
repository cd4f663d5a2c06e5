#pragma once

// The stop boxes' button pictures: 14 by 14 pixel PNG images compiled into
// the program, so the boxes look the same under every style.
extern const unsigned char continue_data[];
extern const int continue_data_size;
extern const unsigned char pause_data[];
extern const int pause_data_size;
