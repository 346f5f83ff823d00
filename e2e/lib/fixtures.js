// Canned native answers for states a fixture home cannot produce.
import { GiB, HOSTILE, MiB, lastScanOf } from './scanFixtures.js';

export function cannedSnapshot({ lastScan = null } = {}) {
  return {
    disk: {
      total: 494 * GiB,
      used: 312.4 * GiB,
      free: 181.6 * GiB,
      breakdown: [
        { id: 'used', label: '已用', size: 312.4 * GiB, color: '#00b894' },
        { id: 'free', label: '可用', size: 181.6 * GiB, color: '#d9e4de' },
      ],
    },
    permissions: {
      fullDiskAccess: 'granted',
      lastCheckedAt: '2026-05-06T08:09:10+00:00',
      blockedHints: [],
      probes: [],
      capabilities: { fullScan: 'ready', deepClean: 'ready', appManagement: 'ready' },
    },
    prefs: null,
    lastScan,
    zorvOverview: null,
  };
}

function item(category, name, size, safety = 'safe', selected = true) {
  const path = `~/Library/Caches/${name}`;
  return {
    id: `${category}:/home/user/Library/Caches/${name}`,
    name,
    path,
    size,
    daysAgo: 12,
    selected,
    safety,
    kind: 'cache',
    removable: true,
    app: null,
    type: null,
    stale: false,
    meta: null,
  };
}

function category(id, label, icon, color, safety, items, count = items.length) {
  const size = items.reduce((s, i) => s + i.size, 0);
  return { id, label, icon, color, totalSize: size, selectedSize: size, size, count, safety, aiSummary: '', items };
}

export function cannedScan() {
  const categories = [
    category('system-cache', '系统缓存', 'gear', '#00b894', 'safe', [item('system-cache', 'com.apple.bird', 3.2 * GiB)], 1234),
    category('app-cache', '应用缓存', 'app', '#0984e3', 'safe', [item('app-cache', HOSTILE, 2.4 * GiB)], 318),
    category('large-files', '大文件', 'doc', '#e17055', 'careful', [item('large-files', 'movie.mov', 7.8 * GiB, 'careful', false)], 12),
    category('dev-data', '开发数据', 'code', '#6c5ce7', 'careful', [item('dev-data', 'DerivedData', 5.1 * GiB, 'careful')], 46),
    category('app-leftover', '已卸载残留', 'folder', '#fdcb6e', 'bogus', [item('app-leftover', 'OldApp', 640 * MiB, 'risky', false)], 9),
    category('mail', '邮件附件', 'mail', '#00cec9', 'safe', [item('mail', 'invoice.pdf', 220 * MiB)], 57),
    category('photos', 'Photos', 'photo', '#fd79a8', 'safe', [item('photos', 'x.jpg', 1 * GiB)]),
    category('x-custom', HOSTILE, 'folder', 'red;background:url(//x)', 'safe', [item('x-custom', HOSTILE, 10 * MiB)]),
  ];
  const result = {
    scanId: 'scan-0001',
    scannedAt: '2026-05-06T08:09:10+00:00',
    durationMs: 28000,
    totalCleanable: categories.reduce((s, c) => s + c.size, 0),
    categories,
    aiSummary: '',
    permissionDiagnostics: { skippedCount: 0, skippedPaths: [], fullDiskAccess: 'granted' },
  };
  return { result, lastScan: lastScanOf(result) };
}
