// The chat page's own functions. The program calls them with their values as arguments; every
// fragment it passes is HTML it built and escaped itself. Names and byte counts go in as text.

function chatList() {
    return document.getElementById("messagelist");
}

// A long conversation is kept in blocks of this many entries, so that an entry added at one end
// lays out its own block again, not the whole conversation.
var blockSize = 100;

function newBlock() {
    var block = document.createElement("div");
    block.className = "block";
    return block;
}

function intoBlocks(list) {
    var nodes = Array.prototype.slice.call(list.childNodes);
    var block = null;
    for (var i = 0; i < nodes.length; ++i) {
        if (!block || block.childNodes.length >= blockSize) {
            block = newBlock();
            list.appendChild(block);
        }
        block.appendChild(nodes[i]);
    }
}

// The block that takes an entry at the end.
function lastBlock(list) {
    var block = list.lastElementChild;
    if (!block || block.childNodes.length >= blockSize) {
        block = newBlock();
        list.appendChild(block);
    }
    return block;
}

// The first entry a page lays out loads its fonts and styles, which took tens of milliseconds in
// the frame of the first message, and the next message waited for that frame. A sample of each
// kind of line is laid out once as the page loads, unseen, and goes again at once.
function layOutSample() {
    var sample = document.createElement("div");
    sample.style.position = "absolute";
    sample.style.visibility = "hidden";
    sample.innerHTML = "<div class='date'>1/1/01</div>"
        + "<div class='remote_sender_bg'><span class='remote_sender'><bdi><span class='sender'>Aa</span></bdi>"
        + " 10:00</span></div><div class='remote_content'>Aa 1</div>"
        + "<span class='local_sender'><bdi><span class='sender'>Aa</span></bdi> 10:00</span>"
        + "<div class='local_content'>Aa 1</div><div class='system_msg'>Aa</div>";
    document.body.appendChild(sample);
    void sample.offsetHeight;
    document.body.removeChild(sample);
}

document.addEventListener("DOMContentLoaded", function() {
    var list = chatList();
    if (list)
        intoBlocks(list);
    if (document.body)
        layOutSample();
});

function scrollRoot() {
    return document.scrollingElement || document.documentElement;
}

function isAtEnd() {
    var root = scrollRoot();
    return root.scrollTop + root.clientHeight >= root.scrollHeight - 8;
}

// Follows the conversation only while the reader is at its end. Whether the reader is there is
// read once before the first change of a frame, and the page scrolls once the frame comes, so
// that a change never waits for a layout of the page.
var stickToEnd = null;

function keepingScroll(change) {
    if (stickToEnd === null) {
        stickToEnd = isAtEnd();
        requestAnimationFrame(function() {
            var stick = stickToEnd;
            stickToEnd = null;
            if (stick)
                scrollToEnd();
            reportScroll();
        });
    }
    change();
}

function scrollToEnd() {
    var root = scrollRoot();
    root.scrollTop = root.scrollHeight;
    readerAtEnd = true;
}

function scrollPageBy(dy) {
    scrollRoot().scrollTop += Number(dy) || 0;
}

// What the pane around the page shows of its scrolling.
function scrollState() {
    var root = scrollRoot();
    return {"atEnd": isAtEnd(), "scrollable": root.scrollHeight > root.clientHeight};
}

// Where the reader was at the last scroll: a view that changes its size keeps a reader at the end
// there.
var readerAtEnd = true;
var reported = null;
var settling = null;

// Tells the program where the page came to rest, only when that changed.
function reportScroll() {
    settling = null;
    var state = scrollState();
    readerAtEnd = state.atEnd;
    askForOlder();
    if (reported && reported.atEnd === state.atEnd && reported.scrollable === state.scrollable)
        return;
    if (!window.qml || typeof window.qml.scrollEnded !== "function")
        return;
    reported = state;
    window.qml.scrollEnded(state.atEnd, state.scrollable);
}

// Older entries wait in the program while the list says so and the conversation's start is not on
// the page. The page asks for them a block at a time as the reader nears its top, one request at a
// time: the block answers it.
var olderAsked = false;

function olderWait() {
    var list = chatList();
    return list !== null && list.hasAttribute("data-older") && document.getElementById("historystart") === null;
}

function askForOlder() {
    if (olderAsked || !olderWait() || !window.qml || typeof window.qml.olderEntriesRequested !== "function")
        return;
    var root = scrollRoot();
    if (root.scrollTop > root.clientHeight)
        return;
    olderAsked = true;
    window.qml.olderEntriesRequested(pageGeneration());
}

window.addEventListener("scroll", function() {
    readerAtEnd = isAtEnd();
    askForOlder();
    if (settling !== null)
        clearTimeout(settling);
    settling = setTimeout(reportScroll, 100);
});

window.addEventListener("resize", function() {
    if (readerAtEnd)
        scrollToEnd();
    if (settling !== null)
        clearTimeout(settling);
    settling = setTimeout(reportScroll, 100);
});

function addMessage(html, prepend) {
    var list = chatList();
    if (!list || typeof html !== "string")
        return;
    if (prepend === true) {
        addAbove(list, html);
        return;
    }
    keepingScroll(function() {
        lastBlock(list).insertAdjacentHTML("beforeend", html);
    });
}

// Entries put above the others (a block of older ones) come in a block of their own; what the
// reader sees stays where it was.
function addAbove(list, html) {
    olderAsked = false;
    keepingScroll(function() {
        var root = scrollRoot();
        var height = root.scrollHeight;
        var block = newBlock();
        list.insertBefore(block, list.firstChild);
        block.insertAdjacentHTML("afterbegin", html);
        root.scrollTop += root.scrollHeight - height;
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

// Another content of the program's in place of the one shown: its list, its generation and whether
// older entries wait. The document, its scripts and the bridge stay. A reader at the end stays
// there; one reading further up keeps the place, counted from the end, where a content that grows
// older entries leaves the same ones.
function replaceContent(generation, older, html) {
    var list = chatList();
    if (!list || typeof html !== "string")
        return;
    var root = scrollRoot();
    var atEnd = isAtEnd();
    var fromEnd = root.scrollHeight - root.scrollTop;
    list.setAttribute("data-generation", String(Number(generation)));
    if (older === true)
        list.setAttribute("data-older", "true");
    else
        list.removeAttribute("data-older");
    list.innerHTML = html;
    intoBlocks(list);
    olderAsked = false;
    reported = null;
    if (atEnd)
        scrollToEnd();
    else
        root.scrollTop = root.scrollHeight - fromEnd;
}

// Which content this document holds, so that the program knows which load has finished.
function pageGeneration() {
    var list = chatList();
    return list ? Number(list.getAttribute("data-generation")) : -1;
}
