// The "apps" view: the installed applications with their sizes, search, sort, one app's
// details, Show in Finder, and the uninstall dialog.
import { useRef, useState } from 'react';
import { formatBytes, formatCount } from '@/i18n/format';
import { useI18n } from '@/i18n/I18nProvider';
import { Icon } from '@/components/Icon';
import { CutText } from '@/components/CutText';
import { LoadingCard } from '@/components/LoadingCard';
import { Button } from '@/components/ui/button';
import { Alert } from '@/components/ui/alert';
import { revealInFinder } from '@/lib/commands';
import { errorText } from '@/lib/errors';
import { ViewHeader } from '@/components/ViewHeader';
import { LandingHeading } from '@/components/LandingHeading';
import { APP_SORT_KEYS, shownApp, visibleApps } from './appsModel';
import { AppIcon } from './AppIcon';
import { UninstallDialog } from './UninstallDialog';
import { useAppsList } from './useAppsList';
import { useUninstall } from './useUninstall';

const LOADING_STEPS = ['apps.loadingStep.system', 'apps.loadingStep.user', 'apps.loadingStep.parse', 'apps.loadingStep.data'];

/** `onItemsRemoved`: an uninstall moved files to the Trash. */
export function AppsView({ onItemsRemoved }: { onItemsRemoved(): void }) {
  const { t } = useI18n();
  const l = useAppsList();
  const u = useUninstall((app) => l.forget(app.path), onItemsRemoved);
  const listRef = useRef<HTMLDivElement>(null);
  const detailTitle = useRef<HTMLHeadingElement>(null);
  // After an uninstall the dialog's opener is "Uninstall App" of whichever app is shown
  // now: one Enter from another destructive flow. The focus goes to what is shown instead.
  // "Show in Finder" says why it failed, for the app it was asked for.
  const [revealFailure, setRevealFailure] = useState<{ path: string; text: string } | null>(null);
  const reveal = async (path: string) => {
    setRevealFailure(null);
    try {
      await revealInFinder(path);
    } catch (err) {
      setRevealFailure({ path, text: errorText(err, t('apps.revealFailed')) });
    }
  };
  const focusAfterUninstall = () => (detailTitle.current ?? listRef.current)?.focus({ preventScroll: true });

  if (!l.shown)
    return (
      <div className="flex h-full items-center justify-center px-8" data-testid="view-apps" data-screen="start">
        <div className="card flex max-w-[440px] flex-col items-center gap-3 px-10 py-10 text-center">
          <div className="flex h-16 w-16 items-center justify-center rounded-[18px] bg-[var(--surface-2,rgba(127,127,127,.12))]">
            <Icon name="app" size={28} />
          </div>
          <LandingHeading className="m-0 mt-1 text-heading font-[740] tracking-[-0.02em]">{t('apps.title')}</LandingHeading>
          <p className="m-0 text-callout text-ink-2">{t('apps.startBody')}</p>
          <Button variant="primary" size="lg" className="mt-2" onClick={() => void l.load(false)} data-testid="apps-start">
            {t('apps.startCta')}
          </Button>
        </div>
      </div>
    );

  const visible = visibleApps(l.apps, l.search, l.sort);
  const app = shownApp(visible, l.selected);
  const totalSize = l.apps.reduce((s, a) => s + a.sizeBytes, 0);
  const totalData = l.apps.reduce((s, a) => s + a.dataBytes, 0);
  const figure = (text: string) => (l.loading ? t('presets.scanning') : text);
  const tiles: [string, string, string][] = [
    ['count', t('apps.count'), figure(formatCount(l.apps.length))],
    ['size', t('apps.size'), figure(formatBytes(totalSize))],
    ['data', t('apps.relatedData'), figure(totalData > 0 ? formatBytes(totalData) : t('apps.none'))],
  ];
  const detail = (label: string, value: string) => (
    <div className="flex justify-between gap-3 py-1.5 text-body">
      {/* A short label stays whole; the value beside it is what gives way. */}
      <span className="flex-none break-keep whitespace-nowrap text-ink-3">{label}</span>
      <CutText text={value} className="min-w-0 text-right" />
    </div>
  );

  return (
    <div className="scroll h-full" data-testid="view-apps" data-screen="list" data-loading={l.loading}>
      <div className="mx-auto flex max-w-[1120px] flex-col gap-4 px-7 pt-5 pb-10">
        <ViewHeader title={t('apps.title')} screen={l.loading}>
          <Button variant="ghost" size="sm" className="ml-auto" disabled={l.loading} onClick={() => void l.load(true)} data-testid="apps-refresh">
            <Icon name="refresh" size={13} />
            {t('apps.refresh')}
          </Button>
        </ViewHeader>
        <div className="grid grid-cols-3 gap-3">
          {tiles.map(([id, label, text]) => (
            <div key={id} className="card px-4 py-3.5" data-figure={id}>
              <div className="text-footnote text-ink-3">{label}</div>
              <div className="num mt-1 text-heading-sm font-semibold">{text}</div>
            </div>
          ))}
        </div>
        <div className={`flex items-center gap-2 ${l.loading ? 'opacity-60' : ''}`}>
          <div className="card-soft flex flex-1 items-center gap-2 px-3 py-2">
            <Icon name="search" size={14} />
            <input className="flex-1 bg-transparent text-callout outline-none" placeholder={t('apps.search')} value={l.search} disabled={l.loading} onChange={(e) => l.setSearch(e.target.value)} data-testid="apps-search" />
          </div>
          {APP_SORT_KEYS.map((key) => (
            <Button key={key} variant={l.sort === key ? 'primary' : 'ghost'} size="sm" disabled={l.loading} onClick={() => l.setSort(key)} data-sort={key} data-current={l.sort === key}>
              {t(`apps.sort.${key}`)}
            </Button>
          ))}
        </div>
        {l.loading ? (
          <LoadingCard title={t('apps.loadingTitle')} detail={t('apps.loadingDetail')} icon="app" steps={LOADING_STEPS.map((key) => t(key))} />
        ) : (
          <div className="grid grid-cols-[minmax(360px,1fr)_340px] gap-4">
            <div ref={listRef} tabIndex={-1} className="card flex flex-col p-2 outline-none" data-testid="apps-list">
              {l.error ? (
                <div className="p-4 text-body text-danger">{l.error}</div>
              ) : visible.length === 0 ? (
                <div className="p-4 text-body text-ink-2">{t('apps.noMatches')}</div>
              ) : (
                visible.map((a) => (
                  // A button, so the list is reached and chosen with the keyboard too.
                  <button
                    type="button"
                    key={a.path}
                    className={`row flex w-full cursor-pointer items-center gap-3 rounded-[10px] border-0 bg-transparent px-2 py-2 text-left ${a === app ? 'selected' : ''}`}
                    onClick={() => l.select(a.path)}
                    aria-pressed={a === app}
                    data-app={a.path}
                  >
                    <AppIcon app={a} size={36} />
                    <span className="block min-w-0 flex-1">
                      <CutText text={a.displayName} className="block text-callout font-semibold" data-testid="app-name">
                        {a.displayName}
                        {a.version && <span className="ml-1.5 text-footnote font-normal text-ink-3">v{a.version}</span>}
                      </CutText>
                      <CutText text={a.bundleId || t('apps.noBundleId')} className="block text-footnote text-ink-3" />
                    </span>
                    <span className="block text-right">
                      <span className="num block text-body">{formatBytes(a.sizeBytes)}</span>
                      <span className={`block text-caption ${a.dataBytes > 0 ? 'text-brand-deep' : 'text-ink-3'}`}>{t('apps.dataValue', { value: a.dataBytes > 0 ? formatBytes(a.dataBytes) : t('apps.none') })}</span>
                    </span>
                  </button>
                ))
              )}
            </div>
            <div className="card flex flex-col gap-2 p-4" data-testid="apps-detail">
              {!app ? (
                <div className="text-body text-ink-2">{t('apps.selectApp')}</div>
              ) : (
                <>
                  <div className="flex items-center gap-3">
                    <AppIcon app={app} size={48} />
                    <div className="min-w-0">
                      <h2 ref={detailTitle} tabIndex={-1} className="m-0 truncate text-headline font-[700] outline-none" title={app.displayName} data-testid="apps-detail-title">
                        {app.displayName}
                      </h2>
                      <div className="text-small text-ink-3">{app.version ? t('apps.version', { version: app.version }) : t('apps.versionUnknown')}</div>
                    </div>
                  </div>
                  <hr className="my-1 border-[var(--line,rgba(127,127,127,.2))]" />
                  {detail('Bundle ID', app.bundleId || t('apps.none'))}
                  {detail(t('apps.installLocation'), app.path)}
                  {detail(t('apps.source'), app.source)}
                  {detail(t('apps.totalSize'), formatBytes(app.sizeBytes))}
                  {detail(t('apps.bundle'), formatBytes(app.bundleSizeBytes))}
                  {detail(t('apps.relatedData'), app.dataPathCount > 0 ? `${formatBytes(app.dataBytes)} · ${t('common.items', { count: app.dataPathCount })}` : t('apps.none'))}
                  <div className="mt-2 flex gap-2">
                    <Button variant="ghost" size="sm" onClick={() => void reveal(app.path)} data-testid="apps-reveal">
                      <Icon name="folder" size={13} />
                      {t('apps.showInFinder')}
                    </Button>
                    <Button variant="danger" size="sm" onClick={() => void u.open(app)} data-testid="apps-uninstall">
                      <Icon name="trash" size={13} />
                      {t('apps.uninstall')}
                    </Button>
                  </div>
                  {revealFailure?.path === app.path && (
                    <Alert variant="error" className="break-all" data-testid="apps-reveal-error">
                      {revealFailure.text}
                    </Alert>
                  )}
                </>
              )}
            </div>
          </div>
        )}
      </div>
      <UninstallDialog u={u} onClosedAfterUninstall={focusAfterUninstall} />
    </div>
  );
}
