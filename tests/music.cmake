# music tests.
