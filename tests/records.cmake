# The player's records: the file read strictly, written safely, set aside
# when damaged; the rules of the best times and the high-score table.
snow_add_test(records_test tests/records_test.cpp)
