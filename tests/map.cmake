# map tests.
