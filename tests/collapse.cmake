# collapse tests.
