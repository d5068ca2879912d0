// Reel names of an edit decision list. A conform links events to media by reel, so two files
// must never share one: the first file keeps its plain reel and each later file whose reel is
// taken gets a numbered one (INTERVIE, INTER002, INTER003, …). A name without a single ASCII
// letter or digit would give a reel of blanks, which readers that split on white space misread:
// such files get REEL001, REEL002, … instead.

const REEL_WIDTH = 8;

/** The file name without its last extension, letters and digits only, 8 upper-case columns. */
export function reelName(sourceFileName: string): string {
  const dot = sourceFileName.lastIndexOf(".");
  const stem = dot > 0 ? sourceFileName.slice(0, dot) : sourceFileName;
  return stem
    .replace(/[^A-Za-z0-9]/g, "")
    .slice(0, REEL_WIDTH)
    .toUpperCase()
    .padEnd(REEL_WIDTH, " ");
}

/** Hands out one reel per media file, in the order the files are first asked for. */
export class ReelTable {
  private readonly byFile = new Map<string, string>();
  private readonly taken = new Set<string>();
  private fallbacks = 0;

  reelFor(fileKey: string, sourceFileName: string): string {
    const known = this.byFile.get(fileKey);
    if (known !== undefined) return known;
    const plain = reelName(sourceFileName);
    let reel = plain;
    if (plain.trim() === "") {
      do {
        this.fallbacks += 1;
        reel = `REEL${String(this.fallbacks).padStart(3, "0")}`.padEnd(REEL_WIDTH, " ");
      } while (this.taken.has(reel));
    } else if (this.taken.has(reel)) {
      const head = plain.trimEnd().slice(0, 5);
      for (let number = 2; this.taken.has(reel); number++) {
        reel = `${head}${String(number).padStart(3, "0")}`.padEnd(REEL_WIDTH, " ");
      }
    }
    this.taken.add(reel);
    this.byFile.set(fileKey, reel);
    return reel;
  }
}
