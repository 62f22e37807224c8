// The progress image of a file transfer: its background slides from -51 px (nothing yet) to 0 px
// (all of the file).
function progressBarOffset(percent) {
    var value = Number(percent);
    if (!isFinite(value))
        value = 0;
    value = Math.max(0, Math.min(100, value));
    return Math.trunc(value * 0.51 - 51.0);
}
