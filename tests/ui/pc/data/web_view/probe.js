window.probeScriptLoaded = true;
