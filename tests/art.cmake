# art tests.
