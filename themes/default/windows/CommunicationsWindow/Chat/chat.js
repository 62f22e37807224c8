// The chat page's own functions. The program calls them with their values as arguments; every
// fragment it passes is HTML it built and escaped itself. Names and byte counts go in as text.

function chatList() {
    return document.getElementById("messagelist");
}

function scrollRoot() {
    return document.scrollingElement || document.documentElement;
}

function isAtEnd() {
    var root = scrollRoot();
    return root.scrollTop + root.clientHeight >= root.scrollHeight - 8;
}

// Follows the conversation only while the reader is at its end.
function keepingScroll(change) {
    var atEnd = isAtEnd();
    change();
    if (atEnd)
        scrollToEnd();
}

function scrollToEnd() {
    var root = scrollRoot();
    root.scrollTop = root.scrollHeight;
}

function scrollPageBy(dy) {
    scrollRoot().scrollTop += Number(dy) || 0;
}

// What the pane around the page shows of its scrolling.
function scrollState() {
    var root = scrollRoot();
    return {"atEnd": isAtEnd(), "scrollable": root.scrollHeight > root.clientHeight};
}

function addMessage(html, prepend) {
    var list = chatList();
    if (!list || typeof html !== "string")
        return;
    keepingScroll(function() {
        list.insertAdjacentHTML(prepend === true ? "afterbegin" : "beforeend", html);
    });
}

function changeName(id, name) {
    if (!id)
        return;
    var labels = document.getElementsByClassName("sender " + id);
    for (var i = 0; i < labels.length; ++i)
        labels[i].textContent = String(name);
}

function updateFt(id, html) {
    var entry = document.getElementById("filetransfer-" + id);
    if (entry && typeof html === "string")
        entry.innerHTML = html;
}

function setFtProgress(id, percent, bytes) {
    var bar = document.getElementById("progressbar-" + id);
    if (bar)
        bar.style.backgroundPosition = progressBarOffset(percent) + "px 0px";
    var loaded = document.getElementById("ft_loaded-" + id);
    if (loaded)
        loaded.textContent = String(bytes);
}

// A message already shown changed (its delivery failed): its entry is replaced.
function updateMessage(id, html) {
    var entry = document.getElementById("message-" + id);
    if (entry && typeof html === "string")
        keepingScroll(function() {
            entry.outerHTML = html;
        });
}

// Which content this document holds, so that the program knows which load has finished.
function pageGeneration() {
    var list = chatList();
    return list ? Number(list.getAttribute("data-generation")) : -1;
}
