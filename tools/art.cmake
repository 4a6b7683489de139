# art tools: rules are added by the art pipeline.
