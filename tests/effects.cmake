# effects tests.
