// The page's lint: the TypeScript rules, the accessibility rules for JSX and the rules
// of hooks, over the page's sources (run by scripts/test.sh through `npm run lint`).
import js from '@eslint/js';
import jsxA11y from 'eslint-plugin-jsx-a11y';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  {
    files: ['src/**/*.{ts,tsx}', '*.ts'],
    extends: [js.configs.recommended, tseslint.configs.recommended, jsxA11y.flatConfigs.recommended],
    // The rules of hooks themselves; the plugin's React Compiler rules are left out, as
    // the page is not built with the compiler.
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // The page's Input renders an <input>.
      'jsx-a11y/label-has-associated-control': ['error', { controlComponents: ['Input'] }],
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
  },
);
