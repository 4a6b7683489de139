# level sources: rules are added with the levels.
