// Installed applications for the browser tests: a bundle under a stand-in system root,
// and the wait for the apps view's list.
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

// A 2x2 PNG.
const PNG = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFklEQVR42mNkYPhfz0AEYBxVSF+FAP5FDvcfRYWgAAAAAElFTkSuQmCC', 'base64');

/** An application bundle in `systemRoot`/Applications, with an icon when asked; answers its path. */
export function writeApp(systemRoot, name, bundleId, icon) {
  const app = join(systemRoot, 'Applications', `${name}.app`);
  mkdirSync(join(app, 'Contents', 'Resources'), { recursive: true });
  mkdirSync(join(app, 'Contents', 'MacOS'), { recursive: true });
  writeFileSync(join(app, 'Contents', 'MacOS', 'bin'), Buffer.alloc(50 * 1024, 1));
  const iconKey = icon ? `<key>CFBundleIconFile</key><string>AppIcon.png</string>` : '';
  writeFileSync(
    join(app, 'Contents', 'Info.plist'),
    `<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>CFBundleIdentifier</key><string>${bundleId}</string><key>CFBundleName</key><string>${name}</string><key>CFBundleShortVersionString</key><string>2.0</string>${iconKey}</dict></plist>`,
  );
  if (icon) writeFileSync(join(app, 'Contents', 'Resources', 'AppIcon.png'), PNG);
  return app;
}

/** Waits until the apps view has listed the applications. */
export const appsListed = (page) => page.locator('[data-testid=view-apps][data-screen=list][data-loading=false]').waitFor({ timeout: 60000 });
