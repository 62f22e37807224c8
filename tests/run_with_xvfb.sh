#!/usr/bin/env bash
# Runs one test program on a private Xvfb display (Mesa software GL), for tests that need GL.
exec xvfb-run -a -s "-screen 0 1280x1024x24 +extension GLX" "$@"
