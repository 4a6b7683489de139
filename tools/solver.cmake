# solver and replays.
