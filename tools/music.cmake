# music tools: rules are added by the music pipeline.
