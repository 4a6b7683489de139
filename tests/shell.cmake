# shell tests.
