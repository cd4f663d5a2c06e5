#pragma once

// The compiled-in pictures of the process-control tool bar, which the
// logbook's messages show too: play and pause 14 by 14 pixels, the others
// 22 by 22. The logbook's own two close the list.
extern const char *const play_icon_xpm[];
extern const char *const pause_icon_xpm[];
extern const char *const breakpoint_xpm[];
extern const char *const stepinto_icon_xpm[];
extern const char *const stepover_icon_xpm[];
extern const char *const stepout_icon_xpm[];
extern const char *const stepinto_asm_xpm[];
extern const char *const stepover_asm_xpm[];
extern const char *const stepout_asm_xpm[];
extern const char *const assembly_icon_xpm[];
extern const char *const runto_xpm[];
extern const char *const downframe_xpm[];
extern const char *const upframe_xpm[];
extern const char *const bottomframe_xpm[];
extern const char *const sync_xpm[];
extern const char *const signal_xpm[];

// A tracepoint being added or edited, and a memory error; 22 by 22.
extern const char *const add_tracepoint_xpm[];
extern const char *const memory_xpm[];
