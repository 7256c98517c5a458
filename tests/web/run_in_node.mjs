// Runs the web page's player under node, as the page runs it but in simulated time, and
// writes down what the desktop player's recorder would keep:
//
//   node run_in_node.mjs WEB_DIR OUT_DIR [MOVIE_FILE] -- HOST-ARGUMENTS...
//
// MOVIE_FILE (or "-" for none) is served to the player as the page serves a dropped File,
// under the name the arguments give the movie. OUT_DIR gets captures.tsv ("index time_ms"
// a line), capture-N.bin (the 768 DAC bytes, then the 64,000 bytes of video memory),
// sound.tsv ("rate channels" the first line, then "start_us bytes" for each piece the card
// played), sound.bin (those bytes) and memory.txt (the module's memory at the end, in
// bytes). The player's standard output and error pass through as they are; the exit code
// is the player's.
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

const [webDir, outDir, movieFile, separator, ...hostArguments] = process.argv.slice(2);
if (separator !== "--") {
    process.stderr.write("usage: run_in_node.mjs WEB_DIR OUT_DIR MOVIE_FILE|- -- ARGUMENTS...\n");
    process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const captureLines = [];
const soundLines = [];
const soundPieces = [];

let module = null;
const host = {
    movie: movieFile === "-" ? null : new Blob([fs.readFileSync(movieFile)]),
    record: {
        capture(index, timeMs, video, dac) {
            captureLines.push(`${index}\t${timeMs}`);
            fs.writeFileSync(path.join(outDir, `capture-${index}.bin`),
                             Buffer.concat([Buffer.from(dac), Buffer.from(video)]));
        },
        format(rate, channels) {
            if (soundLines.length === 0)
                soundLines.push(`${rate}\t${channels}`);
        },
        sound(samples, startUs) {
            soundLines.push(`${startUs}\t${samples.length}`);
            soundPieces.push(Buffer.from(samples));
        },
    },
    exited(code) {
        fs.writeFileSync(path.join(outDir, "captures.tsv"), captureLines.map(l => l + "\n").join(""));
        fs.writeFileSync(path.join(outDir, "sound.tsv"), soundLines.map(l => l + "\n").join(""));
        fs.writeFileSync(path.join(outDir, "sound.bin"), Buffer.concat(soundPieces));
        fs.writeFileSync(path.join(outDir, "memory.txt"), `${module.HEAPU8.length}\n`);
        process.exitCode = code;
    },
};

const require = createRequire(import.meta.url);
const factory = require(path.resolve(webDir, "trelumo.js"));
factory({
    host,
    arguments: hostArguments,
    // Given the wasm, the loader does not try to fetch it (node has a fetch of its own
    // that cannot read files).
    wasmBinary: fs.readFileSync(path.join(webDir, "trelumo.wasm")),
    preRun: [started => {
        module = started;
        module.FS.init(null, byte => { if (byte !== null) process.stdout.write(Buffer.from([byte])); },
                       byte => { if (byte !== null) process.stderr.write(Buffer.from([byte])); });
    }],
});
