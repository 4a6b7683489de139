# hazards tests.
