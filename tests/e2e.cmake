# e2e tests.
