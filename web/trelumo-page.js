// The page around the player: a movie from the file picker, a drop, the URL field or
// ?movie=URL; the player's options; a click that starts the sound and the run; keys,
// the canvas, WebAudio and the console. Each run is a fresh module made from the one
// compiled wasm, so the next movie starts from a freshly loaded player and machine.
"use strict";

const page = {
    movie: null,         // { blob, name }
    running: null,       // the run's host object while the player runs
    audioContext: null,
    wasm: null,          // a promise of the compiled WebAssembly.Module
    // For the tests: the last screen shown (320 x 200 RGBA), how runs ended, the sound.
    lastScreen: null,
    screensShown: 0,
    exitCodes: [],
    audioBytesIn: 0,
    audioBytesScheduled: 0,
    audioUnderruns: 0,
    // performance.now() at the click that started the last run and at its first picture.
    runStartedAt: 0,
    firstScreenAt: 0,
    lastBreakAt: -Infinity,
};
window.trelumoPage = page;

const $ = id => document.getElementById(id);
const canvas = $("screen");
const context2d = canvas.getContext("2d");
const consoleBox = $("console");
const playButton = $("play");

function write(text) {
    consoleBox.textContent += text;
    consoleBox.scrollTop = consoleBox.scrollHeight;
}

function chooseMovie(blob, name) {
    page.movie = { blob, name: name.replace(/[^A-Za-z0-9._-]/g, "_") || "movie.avi" };
    $("movie-name").textContent = name;
    $("exit").textContent = "";
    if (!page.running) {
        playButton.textContent = "Click to play";
        playButton.hidden = false;
    }
}

async function fetchMovie(url) {
    write(`fetching ${url}\n`);
    try {
        const response = await fetch(url);
        if (!response.ok)
            throw new Error(`${response.status} ${response.statusText}`);
        const name = decodeURIComponent(new URL(url, location.href).pathname.split("/").pop());
        chooseMovie(await response.blob(), name || "movie.avi");
    } catch (e) {
        write(`cannot fetch ${url}: ${e.message}\n`);
    }
}

// ---- the sound: the card's bytes on WebAudio, which is the card's clock ---------------

function webAudioSink(ctx) {
    let rate = 22050, channels = 1, nextTime = 0, played = false;
    let pending = [], pendingBytes = 0;
    const sink = {
        format(newRate, newChannels) {
            sink.flush();
            rate = newRate;
            channels = newChannels;
        },
        play(bytes) {
            pending.push(bytes.slice());
            pendingBytes += bytes.length;
            page.audioBytesIn += bytes.length;
            // A source node for every few milliseconds of sound, not for every piece.
            if (pendingBytes >= rate * channels * 0.008)
                sink.flush();
        },
        flush() {
            const frames = Math.floor(pendingBytes / channels);
            if (frames === 0)
                return;
            // WebAudio takes buffers at 3 to 768 kHz: the card's own rates all fit.
            const buffer = ctx.createBuffer(channels, frames, rate);
            const planes = [];
            for (let c = 0; c < channels; ++c)
                planes.push(buffer.getChannelData(c));
            let i = 0;
            for (const piece of pending)
                for (const byte of piece) {
                    if (i < frames * channels)
                        planes[i % channels][Math.floor(i / channels)] = (byte - 128) / 128;
                    ++i;
                }
            const left = pendingBytes - frames * channels;
            pending = left > 0 ? [pending[pending.length - 1].slice(-left)] : [];
            pendingBytes = left;
            page.audioBytesScheduled += frames * channels;
            const source = ctx.createBufferSource();
            source.buffer = buffer;
            source.connect(ctx.destination);
            const now = ctx.currentTime;
            if (nextTime < now) {
                if (played)
                    ++page.audioUnderruns;
                nextTime = now + 0.02;
            }
            source.start(nextTime);
            nextTime += frames / rate;
            played = true;
        },
        queued() {
            const ahead = Math.max(0, nextTime - ctx.currentTime);
            return Math.round(ahead * rate * channels) + pendingBytes;
        },
    };
    return sink;
}

// ---- keys: the PC keyboard's ASCII codes; Pause (and the button) is Ctrl-Break --------

const namedKeys = { Escape: 27, Enter: 13, Backspace: 8, Tab: 9, " ": 32 };
const extendedKeys = /^(Arrow|F\d|Home|End|Page|Insert|Delete)/;

function keyCode(event) {
    if (event.key === "Pause" || (event.ctrlKey && event.key === "Cancel"))
        return 256;
    if (event.ctrlKey && event.key.length === 1 && /[a-z]/i.test(event.key))
        return event.key.toUpperCase().charCodeAt(0) - 64;
    if (event.key in namedKeys)
        return namedKeys[event.key];
    if (event.key.length === 1 && event.key.charCodeAt(0) < 128)
        return event.key.charCodeAt(0);
    if (extendedKeys.test(event.key))
        return 0;
    return -1;
}

// Ctrl-C and Ctrl-Break go to the program, which sees them only when it asks for keys; a
// second within a second ends the run (exit code 130), as the desktop player's does.
function breakKey(code) {
    const now = performance.now();
    if (now - page.lastBreakAt < 1000)
        page.running.stopRequested = true;
    else
        page.running.keys.push(code);
    page.lastBreakAt = now;
}

document.addEventListener("keydown", event => {
    if (!page.running || event.altKey || event.metaKey || event.target.tagName === "INPUT")
        return;
    const code = keyCode(event);
    if (code < 0)
        return;
    event.preventDefault();
    if (code === 3 || code === 256)
        breakKey(code);
    else
        page.running.keys.push(code);
});

// ---- the run ----------------------------------------------------------------------

function compiledWasm() {
    if (!page.wasm)
        page.wasm = WebAssembly.compileStreaming(fetch("trelumo.wasm"));
    return page.wasm;
}

function canvasSize() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(canvas.clientWidth * ratio));
    const height = Math.max(1, Math.round(canvas.clientHeight * ratio));
    if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        context2d.fillStyle = "#000";
        context2d.fillRect(0, 0, width, height);
    }
    return [width, height];
}

function chosenOptions() {
    return [...document.querySelectorAll("#options input:checked")].map(box => box.value);
}

async function play() {
    if (!page.movie || page.running)
        return;
    playButton.hidden = true;
    page.runStartedAt = performance.now();
    page.firstScreenAt = 0;
    // A browser lets a page's sound start only from a user's gesture: this click.
    if (!page.audioContext && window.AudioContext)
        page.audioContext = new AudioContext();
    if (page.audioContext)
        await page.audioContext.resume();
    // The host's options (--rewrap) go before the movie, the player's after it.
    const chosen = chosenOptions();
    const hostOptions = chosen.filter(option => option.startsWith("--"));
    const options = chosen.filter(option => !option.startsWith("--"));
    const host = {
        movie: page.movie.blob,
        keys: [],
        canvasSize,
        present(screen, picture, x, y, width, height) {
            page.lastScreen = new Uint8ClampedArray(screen);
            if (!page.firstScreenAt)
                page.firstScreenAt = performance.now();
            ++page.screensShown;
            if (width > 0 && height > 0)
                context2d.putImageData(new ImageData(new Uint8ClampedArray(picture), width, height), x, y);
        },
        modeChanged(mode) {
            if (mode !== 0x13) {
                context2d.fillStyle = "#000";
                context2d.fillRect(0, 0, canvas.width, canvas.height);
            }
        },
        audio: page.audioContext && !options.includes("-nosound") ? webAudioSink(page.audioContext) : null,
        exited(code) {
            page.exitCodes.push(code);
            page.running = null;
            $("exit").textContent = `exit code ${code}`;
            $("break").disabled = true;
            playButton.textContent = "Play again";
            playButton.hidden = false;
        },
    };
    page.running = host;
    $("break").disabled = false;
    $("exit").textContent = "";
    consoleBox.textContent = "";
    $("stage").focus();
    const wasm = await compiledWasm();
    const bytes = stream => byte => { if (byte !== null) write(String.fromCharCode(byte)); };
    trelumo_module({
        host,
        arguments: [...hostOptions, "--", page.movie.name, ...options],
        instantiateWasm(imports, receive) {
            WebAssembly.instantiate(wasm, imports).then(instance => receive(instance));
            return {};
        },
        preRun: [module => module.FS.init(null, bytes(1), bytes(2))],
    });
}

playButton.addEventListener("click", play);
$("break").addEventListener("click", () => page.running && breakKey(256));
$("fullscreen").addEventListener("click", () => $("stage").requestFullscreen());
$("file").addEventListener("change", event => {
    const file = event.target.files[0];
    if (file)
        chooseMovie(file, file.name);
});
$("url").addEventListener("change", event => event.target.value && fetchMovie(event.target.value));
const drop = $("drop");
drop.addEventListener("dragover", event => { event.preventDefault(); drop.classList.add("over"); });
drop.addEventListener("dragleave", () => drop.classList.remove("over"));
drop.addEventListener("drop", event => {
    event.preventDefault();
    drop.classList.remove("over");
    const file = event.dataTransfer.files[0];
    if (file)
        chooseMovie(file, file.name);
});

const linked = new URLSearchParams(location.search).get("movie");
if (linked)
    fetchMovie(linked);
compiledWasm();
