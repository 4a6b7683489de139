# The player's records: the file read strictly, written safely, set aside
# when damaged; the rules of the best times and the high-score table.
snow_add_test(records_test tests/records_test.cpp)
# The records as the player sees them: the HUD's timer and the level
# screen's best time, drawn headless with the real data.
snow_add_test(records_display_test tests/records_display_test.cpp)
