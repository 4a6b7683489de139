# levels tests.
