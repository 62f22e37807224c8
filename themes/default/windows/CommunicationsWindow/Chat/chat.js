// The chat page's own functions. The program calls them with their values as arguments; every
// fragment it passes is HTML it built and escaped itself. Names and byte counts go in as text.

function chatList() {
    return document.getElementById("messagelist");
}

// Follows the conversation only while the reader is at its end.
function keepingScroll(change) {
    var root = document.scrollingElement || document.documentElement;
    var atEnd = root.scrollTop + root.clientHeight >= root.scrollHeight - 8;
    change();
    if (atEnd)
        root.scrollTop = root.scrollHeight;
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
