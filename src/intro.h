// Title screens and the typewritten story told before and after the game.
// Called by the screen flow, by the battle for the outro, and by the shell,
// which prepares the first title screen while the game starts.
#ifndef SNOW_INTRO_H
#define SNOW_INTRO_H

// Starts checking the first title screen's module in the background.
void title_prepare(void);
int title1(void); // first title screen: 0, or -1 when Esc ended it
int intro(void);  // 0 told to the end, -1 cut short by Esc
// Second title screen: 0 on S, -1 on Esc; O (the pad's Y) shows the options
// on the way, R the records when they are kept. L (the pad's X) opens the
// levels screen: the level picked there (1..), its levels in play. The
// levels in play before a pick are put back when the screen begins.
int title2(void);
int outro(void); // outro and closing caption: 0, or -1 cut short by Esc

#endif
