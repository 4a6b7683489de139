# robustness tests.
