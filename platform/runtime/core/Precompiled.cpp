// The source of runtime_precompiled, whose precompiled header the libraries share.
