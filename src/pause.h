// The pause of a level: P or Pause, or the game's window losing the input
// focus, holds the attempt with its music until P goes on or the back key
// leaves. Started by the shell; asked and held by the real-time loop game().
#ifndef SNOW_PAUSE_H
#define SNOW_PAUSE_H

// Once, after the display is set: the window's losing the focus asks for a pause.
void pause_init(void);

// At an attempt's start: a focus lost on the screens before and a P held
// into the level ask for nothing.
void pause_forget(void);

// Nonzero when P or Pause was pressed, or the window lost the focus, since
// the last look.
int pause_requested(void);

// The pause itself, over the frame in buffer: the music held, the frame
// dimmed with "Paused" and the keys on it, until P or Pause (returns 0, the
// music going on) or the back key (returns -1, the music still held).
int pause_hold(void);

#endif
