// Facts of a probed media file for tests: 25 fps picture, stereo at 48 kHz, no timecode, unless
// the test says otherwise.

import type { MediaFacts } from "../model/types";

export function probedFacts(changes: Partial<MediaFacts> = {}): MediaFacts {
  return {
    durationSeconds: 60,
    hasVideo: true,
    frameRate: 25,
    startTimecode: null,
    timeReferenceSeconds: null,
    audioChannels: 2,
    audioSampleRate: 48000,
    ...changes,
  };
}
