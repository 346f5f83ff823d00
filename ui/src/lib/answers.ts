// The shapes of the core commands' answers, down to what the page reads without a
// fallback of its own: an answer that does not fit is refused at the bridge with a
// clear error instead of failing later inside a view.
import { invoke, type Args } from './bridge';
import { listOf, maybe, num, recordOf, text, type Shape } from './answerShape';

const permissionState = recordOf({
  fullDiskAccess: text,
  blockedHints: maybe(listOf(recordOf({ id: text, label: text }))),
  probes: maybe(listOf(recordOf({ id: text }))),
});

const disk = recordOf({
  total: num,
  used: num,
  free: num,
  breakdown: listOf(recordOf({ id: text, label: text, size: num, color: text })),
});

const scanItem = recordOf({ id: text, name: text, path: text, size: num });
const category = recordOf({ id: text, label: text, size: num, count: num, items: maybe(listOf(scanItem)) });

const deepCleanItem = recordOf({ id: text, label: text, path: text, sizeBytes: num });

export const ANSWER_SHAPES = {
  get_prefs: recordOf({
    aiProviders: maybe(listOf(recordOf({ id: text }))),
    selectedAiProviderId: maybe(text),
  }),
  get_app_snapshot: recordOf({
    disk: maybe(disk),
    permissions: maybe(permissionState),
    lastScan: maybe(recordOf({ scanId: text, scannedAt: text })),
  }),
  check_permissions: permissionState,
  start_scan: recordOf({ scanId: text }),
  get_scan_results: maybe(recordOf({ scanId: text, categories: listOf(category) })),
  clean_items: recordOf({ jobId: text }),
  plan_deep_clean: recordOf({
    id: text,
    totalBytes: num,
    groups: listOf(recordOf({ id: text, label: text, items: maybe(listOf(deepCleanItem)) })),
  }),
  execute_deep_clean_plan: recordOf({ succeededCount: num, cleanedBytes: num, failedCount: num }),
  get_clean_history: listOf(recordOf({ id: text })),
} satisfies Record<string, Shape>;

export type CheckedCommand = keyof typeof ANSWER_SHAPES;

/** Why `value` is not an answer of `cmd`, or null when it is. */
export function answerProblem(cmd: CheckedCommand, value: unknown): string | null {
  return ANSWER_SHAPES[cmd](value, 'answer');
}

/** Calls a core command and refuses an answer of the wrong shape with its error text. */
export async function invokeChecked<T>(cmd: CheckedCommand, args: Args = {}): Promise<T> {
  const value = await invoke<unknown>(cmd, args);
  const problem = answerProblem(cmd, value);
  if (problem !== null) throw `${cmd}: unexpected answer: ${problem}`;
  return value as T;
}
