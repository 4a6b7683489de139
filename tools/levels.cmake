# levels tools: rules are added by the levels pipeline.
