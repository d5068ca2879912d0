// The story structures an editor can ask the rough cut to follow, in the order of the choice
// chips. Each row's instructions go into the rough-cut request as they are.

export interface StoryArc {
  id: string;
  name: string;
  description: string;
  promptInstructions: string;
}

export const storyArcs: readonly StoryArc[] = [
  {
    id: "three-act",
    name: "Three-Act Structure",
    description: "Setup, confrontation, resolution — the classic storytelling framework.",
    promptInstructions: `Structure the narrative using a classic Three-Act framework:
- ACT 1 (Setup, ~25% of runtime): Introduce the key subjects, establish the world and tone, and present the central question or conflict.
- ACT 2 (Confrontation, ~50% of runtime): Develop the central tension. Include complications, opposing viewpoints, emotional peaks, and the story's turning point.
- ACT 3 (Resolution, ~25% of runtime): Resolve the central question. Show transformation, lessons learned, or future outlook. End with your strongest closing moment.
Name sections to reflect their act and story function (e.g., "Act 1: Meeting the River", "Act 2: The Fight for Clean Water").`,
  },
  {
    id: "heros-journey",
    name: "Hero's Journey",
    description: "Follow a central figure through challenge and transformation.",
    promptInstructions: `Structure the narrative as a Hero's Journey centered on the most prominent subject:
- THE ORDINARY WORLD: Show the subject in their everyday context.
- THE CALL: Present the challenge, mission, or moment of change.
- TRIALS & ALLIES: Show struggles, support from others, and escalating stakes.
- THE ORDEAL: The emotional or dramatic climax of the story.
- THE RETURN: How the subject emerged changed, what they learned, and the broader impact.
If multiple subjects share the journey, weave their stories together but maintain one clear protagonist arc.
If no single clear protagonist is evident from the transcripts, fall back to the Parallel Stories structure instead, or designate the most prominent speaker as the protagonist and note this decision in your editorialSummary.`,
  },
  {
    id: "parallel",
    name: "Parallel Stories",
    description: "Interweave multiple perspectives that converge on a shared theme.",
    promptInstructions: `Structure the narrative by interweaving multiple subjects' perspectives:
- Introduce each subject's story thread separately with a strong opening moment.
- Alternate between subjects, drawing connections and contrasts between their experiences.
- Build toward convergence — show how their separate stories relate to a shared theme or experience.
- End with a moment that ties the threads together, showing the bigger picture.
Ensure roughly equal screen time for each subject unless directed otherwise.`,
  },
  {
    id: "chronological",
    name: "Chronological",
    description: "Tell the story in time order — past to present to future.",
    promptInstructions: `Structure the narrative chronologically:
- Begin with the earliest events or backstory mentioned in the interviews.
- Progress through time, using the subjects' recollections to build a timeline.
- Show cause and effect — how earlier events led to later ones.
- End with the present moment or future outlook.
Use section titles that reflect time periods or key events in sequence.`,
  },
  {
    id: "thematic",
    name: "Thematic Clusters",
    description: "Group content by theme rather than chronology or character.",
    promptInstructions: `Structure the narrative by themes rather than chronology or character:
- Identify 3-5 major themes that emerge from the interviews.
- Dedicate a section to each theme, pulling the strongest quotes from ALL subjects.
- Within each thematic section, create a mini-arc: introduce the theme, develop it with multiple perspectives, and land on the most impactful moment.
- Order themes to create emotional momentum — build from accessible/lighter themes toward deeper/more impactful ones.
Name sections after the themes themselves.
When selecting clips for thematic sections, prefer clips that are self-contained even without their original surrounding context. Avoid clips that reference earlier parts of the same answer using pronouns like "that," "it," or "they" without a clear antecedent — these will feel confusing when pulled out of sequence.`,
  },
];

export function findStoryArc(id: string): StoryArc | undefined {
  return storyArcs.find((arc) => arc.id === id);
}
