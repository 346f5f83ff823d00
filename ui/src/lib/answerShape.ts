// A small checker for the shape of native answers: each shape answers null when the
// value fits, or says where it does not. Members not named are let through.

export type Shape = (value: unknown, at: string) => string | null;

function kindOf(value: unknown): string {
  if (value === null) return 'null';
  if (Array.isArray(value)) return 'a list';
  return typeof value;
}

const expected = (what: string): Shape => {
  const fits: Record<string, (value: unknown) => boolean> = {
    'a text': (v) => typeof v === 'string',
    'a number': (v) => typeof v === 'number' && Number.isFinite(v),
    'true or false': (v) => typeof v === 'boolean',
  };
  return (value, at) => (fits[what](value) ? null : `${at} is ${kindOf(value)}, not ${what}`);
};

export const text = expected('a text');
export const num = expected('a number');
export const flag = expected('true or false');

/** Absent or null, or else of `shape`. */
export const maybe =
  (shape: Shape): Shape =>
  (value, at) =>
    value === undefined || value === null ? null : shape(value, at);

export const listOf =
  (shape: Shape): Shape =>
  (value, at) => {
    if (!Array.isArray(value)) return `${at} is ${kindOf(value)}, not a list`;
    for (let i = 0; i < value.length; i++) {
      const problem = shape(value[i], `${at}[${i}]`);
      if (problem !== null) return problem;
    }
    return null;
  };

export const recordOf =
  (members: Record<string, Shape>): Shape =>
  (value, at) => {
    if (typeof value !== 'object' || value === null || Array.isArray(value)) return `${at} is ${kindOf(value)}, not an object`;
    for (const [name, shape] of Object.entries(members)) {
      const problem = shape((value as Record<string, unknown>)[name], `${at}.${name}`);
      if (problem !== null) return problem;
    }
    return null;
  };
