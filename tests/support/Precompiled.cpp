// The source of test_precompiled, whose precompiled header the test code shares.
