# module checks.
