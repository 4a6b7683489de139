// The scripted battle that ends the last level: the trigger (the level
// table's battle column), the approach, the cinema and the outro. Its tick
// and drawing are called by the game module.
#ifndef SNOW_BOSS_H
#define SNOW_BOSS_H

struct MAP;
struct PLAYER;

void boss_reset(void);          // start of every level: no battle, overlays freed
int boss_battle_running(void);  // 0 none, 1 approach, 2 cinema
int boss_try_battle(PLAYER *player, MAP *map, int level);
int boss_battle_advance(PLAYER *player, MAP *map); // 0 go on, -1 battle and outro over
void boss_display(PLAYER *player, MAP *map);
void boss_cinema_display(void); // the letterbox bars
// The battle's numbers, for the replays' state hashes: running, step,
// progress, boss_x, boss_y, boss_frame, cinema_width, tilko_x, tilko_y, and
// 1 or 0 for each overlay present.
constexpr int BOSS_STATE_COUNT = 11;
void boss_state(int numbers[BOSS_STATE_COUNT]);

#endif
