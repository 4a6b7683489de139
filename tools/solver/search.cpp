// The beam search for a run that beats a level, through the game's real modules.
#include "search.h"

#include <algorithm>
#include <unordered_set>

#include "collapse.h"
#include "enemy.h"
#include "levels.h"

namespace
{

constexpr int ACTIONS = 6;
const int action_buttons[ACTIONS] = {BUTTON_RIGHT, BUTTON_RIGHT | BUTTON_JUMP, 0, BUTTON_JUMP,
                                     BUTTON_LEFT,  BUTTON_LEFT | BUTTON_JUMP};
constexpr int FALLEN_Y = 210; // below this the player has fallen out of the level

struct CANDIDATE {
    int parent;   // index in the previous layer
    int action;   // buttons of this tick
    uint64_t key; // what tells it apart from the others, for dropping repeats
    int priority; // world x, plus a little for points
    int column;   // world column, for spreading the beam
    int slot;     // snapshot in the child pool
    int run;      // ticks the buttons have been held unchanged, at most HUMAN_RUN_TICKS
};

// A state of the search besides its snapshot: its buttons and how long they
// have been held, for keeping button runs long enough.
struct HELD {
    uint8_t buttons;
    int run;
};

struct STEP {
    int parent;
    uint8_t buttons;
};

// FNV-1a steps, in unsigned arithmetic: the product wraps around.
uint64_t _mix(uint64_t hash, long value)
{
    return (hash ^ static_cast<uint64_t>(value)) * 1099511628211ULL;
}

// The player's whole movement state and which enemies still live; states
// that differ only in points taken count as one (the better one is kept).
// Living enemies move the same way in every state of one tick, so their
// number tells them apart well enough.
uint64_t _state_key(const SIM_GAME *game)
{
    const PLAYER &p = game->player;
    uint64_t hash = 1469598103934665603ULL;
    hash = _mix(hash, p.x);
    hash = _mix(hash, p.y);
    hash = _mix(hash, p.state);
    hash = _mix(hash, p.jump);
    hash = _mix(hash, game->map->scroll_column);
    hash = _mix(hash, game->map->scroll_offset);
    int living = 0;
    for (int i = 0; i < enemy_index; i++)
        if (!enemies[i].dead)
            living++;
    hash = _mix(hash, living);
    return hash;
}

int _priority(const SIM_GAME *game)
{
    return sim_player_world_x(game) + game->player.score / 10 + 100 * (game->player.lives - 3);
}

// The buttons of the way that ends in entry index of the last layer, walking
// the parents back.
void _walk_back(const std::vector<std::vector<STEP>> &history, int index, std::vector<uint8_t> *ticks)
{
    ticks->resize(history.size());
    for (int t = (int)history.size() - 1; t >= 0; t--) {
        (*ticks)[t] = history[t][index].buttons;
        index = history[t][index].parent;
    }
}

} // namespace

bool search_level(SIM_GAME *game, int beam, FILE *progress, std::vector<uint8_t> *ticks, bool human_timed)
{
    const LEVEL *row = levels_get(game->level);
    const int battle_column = row ? row->battle_column : -1; // the goal beyond it, where the battle begins
    const int column_cap = std::max(8, beam / 8);
    const int max_ticks = game->map->width * TILESIZE / WALK_SPEED * 4 + 1200;

    std::vector<SIM_SNAPSHOT> layer(1), pool(beam * ACTIONS);
    sim_save(game, &layer[0]);
    std::vector<HELD> held = {{0, HUMAN_RUN_TICKS}}, next_held; // nothing held before the start
    std::vector<std::vector<STEP>> history;
    std::vector<CANDIDATE> candidates;
    std::unordered_set<uint64_t> seen;
    int goal = -1; // candidate index that finished, in the last layer

    for (int tick = 0; tick < max_ticks && goal < 0 && !layer.empty(); tick++) {
        candidates.clear();
        int used = 0;
        for (int s = 0; s < (int)layer.size() && goal < 0; s++) {
            for (int a = 0; a < ACTIONS; a++) {
                bool change = action_buttons[a] != held[s].buttons;
                if (human_timed && change && held[s].run < HUMAN_RUN_TICKS)
                    continue;
                int run = change ? 1 : std::min(held[s].run + 1, HUMAN_RUN_TICKS);
                sim_restore(game, &layer[s]);
                int result = sim_tick(game, action_buttons[a]);
                if (result == SIM_LIFE_LOST || game->player.dying || game->player.y > FALLEN_Y)
                    continue;
                int world_x = sim_player_world_x(game);
                bool done = result == SIM_LEVEL_DONE ||
                            (battle_column >= 0 && result == SIM_GO_ON && world_x / TILESIZE > battle_column);
                uint64_t key = _state_key(game);
                if (human_timed) // the same place with other buttons held is another state
                    key = _mix(_mix(key, action_buttons[a]), run);
                CANDIDATE c = {s, action_buttons[a], key, _priority(game), world_x / TILESIZE, used, run};
                sim_save(game, &pool[used++]);
                candidates.push_back(c);
                if (done) {
                    goal = (int)candidates.size() - 1;
                    break;
                }
            }
        }
        if (goal >= 0) {
            std::vector<STEP> steps = {{candidates[goal].parent, (uint8_t)candidates[goal].action}};
            history.push_back(steps);
            goal = 0;
            break;
        }
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const CANDIDATE &a, const CANDIDATE &b) { return a.priority > b.priority; });
        seen.clear();
        std::vector<int> per_column(game->map->width + 2, 0);
        std::vector<STEP> steps;
        std::vector<SIM_SNAPSHOT> next;
        next.reserve(beam);
        next_held.clear();
        for (const CANDIDATE &c : candidates) {
            if ((int)steps.size() >= beam)
                break;
            int column = std::min(std::max(c.column, 0), game->map->width + 1);
            if (per_column[column] >= column_cap || !seen.insert(c.key).second)
                continue;
            per_column[column]++;
            steps.push_back({c.parent, (uint8_t)c.action});
            next.push_back(pool[c.slot]);
            next_held.push_back({(uint8_t)c.action, c.run});
        }
        held.swap(next_held);
        history.push_back(steps);
        layer.swap(next);
        if (progress && tick % 200 == 0) {
            int best_x = 0, best_y = 0;
            if (!layer.empty()) {
                sim_restore(game, &layer[0]);
                best_x = sim_player_world_x(game);
                best_y = game->player.y;
            }
            fprintf(progress, "tick %d: %zu states, leader at x %d y %d, collapse at column %d\n", tick,
                    layer.size(), best_x, best_y, col_position);
        }
    }
    if (goal < 0) {
        // Layers left empty when every state died have no leader.
        while (!history.empty() && history.back().empty())
            history.pop_back();
    }
    _walk_back(history, 0, ticks);
    return goal >= 0;
}
