// The configurator's start sequence once launch has found its directories.
#pragma once

void Start(int* argc, char*** argv);
