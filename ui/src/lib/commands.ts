// One binding per native command the page calls, each building the exact argument
// object the native side expects. The core commands' answers are checked (see answers.ts).
import { invokeChecked } from './answers';
import { invoke } from './bridge';
import type { AppSnapshot, PermissionState, ProblemReportResult, ScanResult } from './types';

export interface FrontendLogRequest {
  level: 'debug' | 'info' | 'warn' | 'error';
  target: string;
  message: string;
  context?: unknown;
}

export const getAppSnapshot = () => invokeChecked<AppSnapshot>('get_app_snapshot');
export const checkPermissions = () => invokeChecked<PermissionState>('check_permissions');
export const logFrontend = (request: FrontendLogRequest) => invoke<null>('log_frontend', { request });
export const getLogDirectory = () => invoke<string>('get_log_directory');
export const exportLogForDate = (date: string, outputPath: string) =>
  invoke<string>('export_log_for_date', { date, outputPath });
export const prepareProblemReport = () => invoke<ProblemReportResult>('prepare_problem_report');
export const getPrefs = <T = unknown>() => invokeChecked<T>('get_prefs');
export const setPrefs = (prefs: unknown) => invoke<null>('set_prefs', { prefs });
export const detectOllama = <T = unknown>() => invoke<T>('detect_ollama');
export const listOllamaModels = <T = unknown>() => invoke<T>('list_ollama_models');
export const testOllamaModel = <T = unknown>(model: string) => invoke<T>('test_ollama_model', { model });
export const fetchAiModels = <T = unknown>(provider: unknown) => invoke<T>('fetch_ai_models', { provider });
export const testAiProvider = <T = unknown>(provider: unknown) => invoke<T>('test_ai_provider', { provider });
export const analyzeScanWithAi = <T = unknown>(message: string, scanId: string | null) =>
  invoke<T>('analyze_scan_with_ai', { request: { message, scanId } });
export const analyzeCleanItemWithAi = <T = unknown>(scanId: string, itemId: string) =>
  invoke<T>('analyze_clean_item_with_ai', { request: { scanId, itemId } });
export const getAiItemAnalysisResult = <T = unknown>(scanId: string, itemId: string) =>
  invoke<T>('get_ai_item_analysis_result', { scanId, itemId });
export const analyzeDeepCleanItemWithAi = <T = unknown>(planId: string, itemId: string) =>
  invoke<T>('analyze_deep_clean_item_with_ai', { request: { planId, itemId } });
export const getDeepCleanItemAnalysisResult = <T = unknown>(planId: string, itemId: string) =>
  invoke<T>('get_deep_clean_item_analysis_result', { planId, itemId });
export const getAiAnalysisResult = <T = unknown>(scanId: string) => invoke<T>('get_ai_analysis_result', { scanId });
export const getAiAnalysisStatus = (scanId: string) => invoke<{ running?: boolean } | null>('get_ai_analysis_status', { scanId });
export const recordAiFeedback = (request: unknown) => invoke<null>('record_ai_feedback', { request });
export const getCleanHistory = <T = unknown>() => invokeChecked<T>('get_clean_history');
export const exportCleanHistoryReport = (entryId: string, outputPath: string) =>
  invoke<string>('export_clean_history_report', { entryId, outputPath });
// The scan takes its options from the preferences: the object carries no key.
export const startScan = () => invokeChecked<{ scanId: string }>('start_scan', {});
export const cancelScan = (scanId: string) => invoke<null>('cancel_scan', { scanId });
export const getScanResults = (scanId?: string | null) =>
  invokeChecked<ScanResult | null>('get_scan_results', { scanId: scanId ?? null });
export const exportScanResult = (scanId: string | null | undefined, outputPath: string) =>
  invoke<string>('export_scan_result', { scanId: scanId ?? null, outputPath });
export const cleanItems = (itemIds: string[]) =>
  invokeChecked<{ jobId: string }>('clean_items', { request: { itemIds, mode: 'trash' } });
export const listInstalledApps = <T = unknown>() => invoke<T>('list_installed_apps');

export interface UninstallPlanView<Item = unknown> {
  appPath: string;
  appName: string;
  items: Item[];
  totalBytes: number;
}

export async function planUninstallApp<Item = unknown>(appPath: string): Promise<UninstallPlanView<Item>> {
  const plan = await invoke<{
    appPath: string;
    displayName: string;
    candidates: Item[];
    totalSelectedBytes: number;
  }>('plan_uninstall_app', { appPath });
  return {
    appPath: plan.appPath,
    appName: plan.displayName,
    items: plan.candidates,
    totalBytes: plan.totalSelectedBytes,
  };
}

export const executeUninstallPlan = <T = unknown>(appPath: string, selectedItemIds: string[]) =>
  invoke<T>('execute_uninstall_plan', { request: { appPath, selectedItemIds } });
export const planDeepClean = <T = unknown>() => invokeChecked<T>('plan_deep_clean');
export const executeDeepCleanPlan = <T = unknown>(selectedItemIds: string[]) =>
  invokeChecked<T>('execute_deep_clean_plan', { request: { selectedItemIds } });
export const planDeepSystemOptimization = <T = unknown>() => invoke<T>('plan_deep_system_optimization');
export const revealInFinder = (path: string) => invoke<null>('reveal_in_finder', { path });
export const openSystemSettings = (target: string) => invoke<null>('open_system_settings', { target });
